#pragma once
// Work that other threads hand to the GUI thread: a thread posts a task, and
// the task runs on the GUI thread, in the order posted, while the inbox
// lives. Work still waiting when the inbox goes is dropped, and a task
// posted after that goes nowhere, so a task may use what lives as long as
// the inbox does. The crossing itself is the toolkit's PostToGuiThread; the
// inbox adds that nothing runs once its receiver is gone.
#include <functional>
#include <memory>

#include "controls/toolkit.h"
#include "controls/object.h"

namespace wallturn::controls {

class TThreadInbox : public controls::TObject {
public:
    using Task = std::function<void()>;
    // Callable on any thread, and may outlive the inbox.
    using Poster = std::function<void(Task)>;

    // The toolkit must outlive the inbox.
    explicit TThreadInbox(Toolkit& toolkit);
    ~TThreadInbox() override;
    TThreadInbox(const TThreadInbox&) = delete;
    TThreadInbox& operator=(const TThreadInbox&) = delete;

    Poster MakePoster() const;

private:
    struct Waiting;
    static void RunNext(const std::shared_ptr<Waiting>& waiting);

    std::shared_ptr<Waiting> waiting_;
};

} // namespace wallturn::controls
