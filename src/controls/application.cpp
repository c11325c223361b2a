#include "controls/application.h"

#include <algorithm>
#include <stdexcept>

#include "controls/form.h"
#include "core/path_split.h"

namespace wallturn::controls {

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string ApplicationTitle(const std::string& executablePath, const std::string& delimiters)
{
    std::string title = core::NamePart(executablePath, delimiters);
    title.erase(std::min(title.find('.'), title.size()));
    if (title.size() > 1) std::transform(title.begin() + 1, title.end(), title.begin() + 1, AsciiLower);
    return title;
}

TApplication::TApplication(Toolkit& toolkit, std::string title) : toolkit_(toolkit), title_(std::move(title)) {}

void TApplication::RegisterForm(TForm& form)
{
    if (std::find(forms_.begin(), forms_.end(), &form) != forms_.end()) return;
    forms_.push_back(&form);
    if (mainForm_ == nullptr) mainForm_ = &form;
}

void TApplication::UnregisterForm(TForm& form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
    if (mainForm_ == &form) mainForm_ = nullptr;
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        // Not one of ours nor the library's; still no reason to end the program.
        HandleException(std::runtime_error("Unknown error"));
    }
}

TNotifyEvent TApplication::Guarded(TNotifyEvent handler)
{
    return [this, handler = std::move(handler)](TObject* source) {
        if (handler) Dispatch([&] { handler(source); });
    };
}

void TApplication::HandleException(const std::exception& e)
{
    // The full stop is appended even after a message that ends in one.
    toolkit_.ShowMessageBox({title_, std::string(e.what()) + ".", MessageIcon::Error});
}

void TApplication::SetTaskbarButtonVisible(bool visible)
{
    if (visible == taskbarButton_) return;
    taskbarButton_ = visible;
    Changed();
}

void TApplication::Minimize()
{
    if (minimized_) return;
    minimized_ = true;
    // The minimized application shows as a taskbar button even after start-up
    // hid it, and the button stays once the application is restored.
    taskbarButton_ = true;
    Changed();
}

void TApplication::Restore()
{
    if (!minimized_) return;
    minimized_ = false;
    Changed();
}

void TApplication::Terminate()
{
    if (terminated_) return;
    terminated_ = true;
    TerminateRequested();
}

} // namespace wallturn::controls
