// A list of small pictures with masks, drawn transparently (tree view nodes).
#pragma once

#include "ui/Handle.h"

namespace ui {

class ImageList {
  public:
    // Pictures of width x height pixels (the caller scales them for the screen's DPI).
    ImageList(int width, int height);

    // Adds every picture of a strip; pixels of maskColor are transparent. A strip of another
    // height (drawn for 96 dpi, say) is first scaled to the list's with a smooth filter that
    // keeps the mask colour out of the edges.
    void AddMasked(HBITMAP strip, COLORREF maskColor);
    // Loads a bitmap resource of the executable and adds it as AddMasked does.
    void AddMaskedResource(UINT resourceId, COLORREF maskColor);

    // Drops every picture and takes pictures of the new size from now on (a new DPI, say).
    // The list's handle stays the same.
    void SetSize(int width, int height);

    int Count() const;
    HIMAGELIST Handle() const noexcept { return list_.Get(); }

  private:
    int height_;
    UniqueImageList list_;
};

}  // namespace ui
