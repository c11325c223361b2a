#pragma once
// A front end's real toolkit (its timers, its beep, its windows) whose modal
// boxes and open dialog are recorded and answered instead of run, so a test
// does not block in a nested loop. Overrides the toolkit interface the
// controls call, as the headless tests' ScriptedToolkit implements it.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/toolkit.h"

namespace wallturn::test {

template <typename RealToolkit>
class RecordedModals : public RealToolkit {
public:
    void ShowMessageBox(const controls::MessageBoxRequest& request) override
    {
        messageBoxes.push_back(request);
        if (whileBoxOpen) whileBoxOpen(request);
    }

    std::optional<std::string> RunOpenDialog(const controls::OpenDialogRequest& request) override
    {
        dialogRequests.push_back(request);
        if (dialogAnswers.empty()) return std::nullopt;
        std::optional<std::string> answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        return answer;
    }

    std::vector<controls::MessageBoxRequest> messageBoxes;
    // Runs while a box is "open", as the nested loop of a real box would go
    // on dispatching.
    std::function<void(const controls::MessageBoxRequest&)> whileBoxOpen;
    // Answers for the coming dialogs, first in first out; a dialog without
    // an answer left is cancelled.
    std::deque<std::optional<std::string>> dialogAnswers;
    std::vector<controls::OpenDialogRequest> dialogRequests;
};

} // namespace wallturn::test
