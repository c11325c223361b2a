/*
 * Default snapshot of a list, copied item by item through Count and Item into a NameList.
 */
#include "core/file_list.h"

#include <vector>

namespace wallturn::core {

NameList FileList::Entries() const
{
    std::vector<std::string> names;
    const int count = Count();
    // A negative count would turn into a huge size_t.
    names.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        names.push_back(Item(i));
    return NameList(std::move(names));
}

} // namespace wallturn::core
