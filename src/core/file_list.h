#pragma once
// What the catalogue build needs of the image list control. The control layer
// implements it; the rotation reads the list through it and never draws.
#include <string>

#include "core/name_list.h"

namespace wallturn::core {

class FileList {
public:
    virtual ~FileList() = default;

    // Points the list at `directory`, which becomes the process's current
    // directory. An empty value changes nothing. Raises EInOutError when the
    // directory cannot be entered, keeping the previous directory and entries.
    virtual void SetDirectory(const std::string& directory) = 0;

    // Enters the remembered directory again and lists it anew. Raises
    // EInOutError when it cannot, keeping the previous entries.
    virtual void Update() = 0;

    virtual int Count() const = 0;
    virtual const std::string& Item(int index) const = 0;
    virtual int ItemIndex() const = 0;
    // Selects `index` (-1 clears) without the list's click event.
    virtual void SetItemIndex(int index) = 0;

    // All entries at once, in their order. A list that keeps its entries as
    // a NameList hands out that list itself; this one copies them.
    virtual NameList Entries() const;
};

} // namespace wallturn::core
