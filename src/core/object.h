#pragma once

namespace wallturn::core {

// The object that raised an event. Every event handler takes one and returns
// nothing; none of the program's handlers looks at it.
class TObject {
public:
    virtual ~TObject() = default;
};

} // namespace wallturn::core
