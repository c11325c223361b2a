#pragma once
// A list of file names that never changes once made, shared by whoever holds
// it. The image list and the catalogue hold the same names between two
// builds; sharing them keeps a folder of a million names in memory once, and
// makes handing the names on a pointer copy instead of a million string copies.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace wallturn::core {

class NameList {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    NameList() = default;
    explicit NameList(std::vector<std::string> names)
        : names_(names.empty() ? nullptr : std::make_shared<const std::vector<std::string>>(std::move(names)))
    {
    }

    std::size_t size() const { return names_ ? names_->size() : 0; }
    bool empty() const { return size() == 0; }
    // No bounds check, as for a vector: callers index within size().
    const std::string& operator[](std::size_t index) const { return (*names_)[index]; }
    const_iterator begin() const { return Names().begin(); }
    const_iterator end() const { return Names().end(); }

    // The names as a vector, for code that wants one; no copy is made.
    const std::vector<std::string>& Names() const { return names_ ? *names_ : Empty(); }
    operator const std::vector<std::string>&() const { return Names(); }

    // Whether both hold the very same list, not merely equal names: what a
    // view compares to learn that it has nothing to reload.
    bool SameAs(const NameList& other) const { return names_ == other.names_; }

    void clear() { names_.reset(); }

    friend bool operator==(const NameList& a, const NameList& b) { return a.SameAs(b) || a.Names() == b.Names(); }
    friend bool operator==(const NameList& a, const std::vector<std::string>& b) { return a.Names() == b; }

private:
    static const std::vector<std::string>& Empty()
    {
        static const std::vector<std::string> none;
        return none;
    }

    std::shared_ptr<const std::vector<std::string>> names_;
};

} // namespace wallturn::core
