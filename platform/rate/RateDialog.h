#pragma once
// The rate-this-app dialog itself: the desktop draws one; headless runs answer at once with a scripted
// choice.
#include <functional>
#include <string>

namespace vantrel {

enum class RateChoice { Rate, Later, Never };

class RateDialog {
public:
    virtual ~RateDialog() = default;
    // Puts the question up; calls `answer` once, on the game thread, when the player picks. Closing the
    // dialog without a pick answers Later.
    virtual void Present(std::function<void(RateChoice)> answer) = 0;
    // Where the player can write to the makers ("rate.contact_email"), set before each Present; empty for none.
    std::string contact_email;
};

class HeadlessRateDialog : public RateDialog {
public:
    explicit HeadlessRateDialog(RateChoice answer = RateChoice::Later) : answer(answer) {}
    void Present(std::function<void(RateChoice)> done) override { done(answer); }
    RateChoice answer;
};

}  // namespace vantrel
