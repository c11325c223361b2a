#pragma once
// A control's notification to the views that draw it: any number of slots,
// each connected for as long as the token Connect returns lives. A view
// keeps its tokens as members, so its connections end with it, and a
// signal that goes first leaves its tokens harmless: nobody clears a hook by
// hand. A slot may connect or disconnect slots, its own among them, while
// the signal runs; a slot disconnected meanwhile is not called.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace wallturn::controls {

template <typename... Args>
class Signal {
    struct Slot {
        std::function<void(Args...)> call;
        bool connected = true;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;

public:
    // Ends its connection when it goes, or when told. Movable, not copyable;
    // an empty token ends nothing.
    class [[nodiscard]] Connection {
    public:
        Connection() = default;
        ~Connection() { Disconnect(); }
        Connection(Connection&& other) noexcept = default;
        Connection& operator=(Connection&& other) noexcept
        {
            if (this != &other) {
                Disconnect();
                slots_ = std::move(other.slots_);
                slot_ = std::move(other.slot_);
            }
            return *this;
        }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        void Disconnect()
        {
            const std::shared_ptr<Slot> slot = std::exchange(slot_, nullptr);
            if (!slot) return;
            slot->connected = false;
            if (const std::shared_ptr<Slots> list = slots_.lock()) std::erase(*list, slot);
            slots_.reset();
        }
        bool Connected() const { return slot_ && slot_->connected && !slots_.expired(); }

    private:
        friend class Signal;
        Connection(const std::shared_ptr<Slots>& list, std::shared_ptr<Slot> slot)
            : slots_(list), slot_(std::move(slot))
        {
        }
        std::weak_ptr<Slots> slots_;
        std::shared_ptr<Slot> slot_;
    };

    Signal() = default;
    // A control's connections belong to the control: copies start without.
    Signal(const Signal&) : Signal() {}
    Signal& operator=(const Signal&) { return *this; }

    Connection Connect(std::function<void(Args...)> call)
    {
        auto slot = std::make_shared<Slot>(Slot{std::move(call)});
        slots_->push_back(slot);
        return Connection(slots_, std::move(slot));
    }

    // Calls every slot connected when the call began and still connected
    // when its turn comes, in the order of connection.
    void operator()(Args... args) const
    {
        const Slots now = *slots_;
        for (const std::shared_ptr<Slot>& slot : now)
            if (slot->connected) slot->call(args...);
    }

    bool Empty() const { return slots_->empty(); }

private:
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

} // namespace wallturn::controls
