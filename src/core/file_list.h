#pragma once
// What the catalogue build needs of the image list control. The control layer
// implements it; the rotation reads the list through it and never draws.
#include <string>

#include "core/name_list.h"

namespace wallturn::core {

class FileList {
public:
    virtual ~FileList() = default;

    // Points the list at `directory`, a relative one taken from the folder the
    // list shows. An empty value changes nothing. Raises EInOutError when the
    // directory cannot be entered, keeping the previous directory and entries.
    virtual void SetDirectory(const std::string& directory) = 0;

    // ';'-separated wildcard patterns of the names listed; takes effect at
    // the next Update.
    virtual void SetMask(std::string mask) = 0;

    // Lists the remembered directory anew. Raises EInOutError when it cannot
    // be entered or read, keeping the previous entries.
    virtual void Update() = 0;

    // `path` as the folder the list shows takes it: a relative path names a
    // file there.
    virtual std::string PathOf(const std::string& path) const = 0;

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
