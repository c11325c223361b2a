#include "ui/qt/tray_icon_view.h"

#include <QCursor>

#include "ui/qt/qt_text.h"
#include "ui/qt/resource_pictures.h"

namespace wallturn::ui {

QtTrayIconView::QtTrayIconView(controls::TTrayIcon& model, controls::TApplication& application,
                               const std::string& sessionBusAddress)
    : model_(model), application_(application), item_(sessionBusAddress)
{
    const auto report = [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); };
    item_.Activated = report;
    xembed_.Activated = report;
    item_.MenuOpening = [this] { application_.Dispatch([this] { model_.MenuOpening(); }); };
    item_.MenuChosen = [this](int index) { Choose(index); };
    itemChanged_ = item_.StateChanged.Connect([this] { Place(); });
    changed_ = model_.Changed.Connect([this] { Sync(); });
    menuChanged_ = model_.MenuChanged.Connect([this] { item_.SetMenu(MenuCaptions()); });
    popupRequested_ = model_.PopupRequested.Connect([this] { ShowMenu(); });
    Sync();
}

QtTrayIconView::~QtTrayIconView()
{
    // Leaves the notification area with the program.
    item_.SetShown(false);
    xembed_.SetShown(false);
}

void QtTrayIconView::Sync()
{
    icon_ = ResourcePixmap(model_.Icon()).toImage();
    toolTip_ = ToQt(model_.Hint());
    // The panel lists the icon under the program's name, which is its tip.
    item_.SetAppearance(icon_, toolTip_, toolTip_);
    xembed_.SetAppearance(icon_, toolTip_);
    // The menu may be given after the view is made, before the icon shows.
    item_.SetMenu(MenuCaptions());
    item_.SetShown(model_.Visible());
    Place();
}

void QtTrayIconView::Place()
{
    // One icon, not two: an XEmbed tray holds it only while no panel of the
    // other kind has it or is about to answer.
    xembed_.SetShown(model_.Visible() && !item_.Registered() && !item_.Pending());
}

QStringList QtTrayIconView::MenuCaptions() const
{
    QStringList captions;
    if (model_.PopupMenu)
        for (const auto& item : model_.PopupMenu->Items) captions.push_back(ToQt(item->Caption));
    return captions;
}

void QtTrayIconView::Choose(int index)
{
    application_.Dispatch([this, index] {
        // The entries may have changed since the menu was drawn.
        if (model_.PopupMenu && index >= 0 && static_cast<std::size_t>(index) < model_.PopupMenu->Items.size())
            model_.PopupMenu->Items[static_cast<std::size_t>(index)]->Click();
    });
}

void QtTrayIconView::ShowMenu()
{
    // Drawn afresh at each opening, from the entries as they are now.
    menu_ = std::make_unique<QMenu>();
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    const QStringList captions = MenuCaptions();
    for (int index = 0; index < captions.size(); ++index)
        QObject::connect(menu_->addAction(captions[index]), &QAction::triggered, menu_.get(),
                         [this, index] { Choose(index); });
    menu_->popup(QCursor::pos());
}

void QtTrayIconView::Activated(QSystemTrayIcon::ActivationReason reason)
{
    using controls::TrayMouse;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftClick); });
        break;
    case QSystemTrayIcon::DoubleClick:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::LeftDoubleClick); });
        break;
    case QSystemTrayIcon::Context:
        application_.Dispatch([this] { model_.MouseReport(TrayMouse::RightClick); });
        break;
    default:
        break; // the middle button and unknown reports raise nothing
    }
}

} // namespace wallturn::ui
