#pragma once

namespace wallturn::controls {

// The object that raised an event: every event handler is given one and
// returns nothing. None of the program's handlers looks at it.
class TObject {
public:
    virtual ~TObject() = default;
};

} // namespace wallturn::controls
