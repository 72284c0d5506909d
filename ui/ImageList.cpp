#include "ui/ImageList.h"

#include "ui/Error.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// Pixels as 0x00RRGGBB, rows top down.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> values;
};

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

Pixels ReadPixels(HBITMAP bitmap) {
    BITMAP size{};
    if (::GetObjectW(bitmap, sizeof size, &size) == 0) {
        throw Error("Not a bitmap");
    }
    Pixels pixels{size.bmWidth, size.bmHeight,
                  std::vector<std::uint32_t>(static_cast<size_t>(size.bmWidth) *
                                             static_cast<size_t>(size.bmHeight))};
    BITMAPINFO info = TopDown32(pixels.width, pixels.height);
    WindowDC screen(nullptr);
    if (::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(pixels.height), pixels.values.data(),
                    &info, DIB_RGB_COLORS) != pixels.height) {
        throw Error("GetDIBits failed");
    }
    return pixels;
}

UniqueBitmap MakeBitmap(const Pixels& pixels) {
    BITMAPINFO info = TopDown32(pixels.width, pixels.height);
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ThrowLastErrorIf(!bitmap, "CreateDIBSection");
    std::copy(pixels.values.begin(), pixels.values.end(), static_cast<std::uint32_t*>(bits));
    return bitmap;
}

// How much of the source cell [cell, cell + 1) the span [from, to) covers.
double Overlap(int cell, double from, double to) {
    return std::max(0.0, std::min(to, cell + 1.0) - std::max(from, static_cast<double>(cell)));
}

// Scales with a box filter over the opaque pixels only, so that edges come out smooth and the
// mask colour never bleeds into them. A pixel is transparent when less than half of the area
// it covers is opaque.
Pixels ScaleMasked(const Pixels& source, int width, int height, std::uint32_t mask) {
    Pixels scaled{
        width, height,
        std::vector<std::uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    const double stepX = static_cast<double>(source.width) / width;
    const double stepY = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y) {
        const double top = y * stepY;
        const double bottom = top + stepY;
        for (int x = 0; x < width; ++x) {
            const double left = x * stepX;
            const double right = left + stepX;
            double opaque = 0;
            double sums[3] = {0, 0, 0};
            for (int sy = static_cast<int>(top); sy < source.height && sy < bottom; ++sy) {
                const double coverY = Overlap(sy, top, bottom);
                for (int sx = static_cast<int>(left); sx < source.width && sx < right; ++sx) {
                    const std::uint32_t value =
                        source.values[static_cast<size_t>(sy) * static_cast<size_t>(source.width) +
                                      static_cast<size_t>(sx)] &
                        0xFFFFFFu;
                    if (value == mask) {
                        continue;
                    }
                    const double weight = coverY * Overlap(sx, left, right);
                    opaque += weight;
                    for (int channel = 0; channel < 3; ++channel) {
                        sums[channel] += weight * ((value >> (8 * channel)) & 0xFFu);
                    }
                }
            }
            std::uint32_t result = mask;
            if (opaque * 2 >= stepX * stepY) {
                result = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    const auto level = static_cast<std::uint32_t>(sums[channel] / opaque + 0.5);
                    result |= std::min<std::uint32_t>(level, 0xFFu) << (8 * channel);
                }
            }
            scaled.values[static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)] = result;
        }
    }
    return scaled;
}

}  // namespace

ImageList::ImageList(int width, int height)
    : height_(height), list_(::ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 2, 2)) {
    if (!list_) {
        throw Error("ImageList_Create failed");
    }
}

void ImageList::AddMasked(HBITMAP strip, COLORREF maskColor) {
    const Pixels pixels = ReadPixels(strip);
    UniqueBitmap scaled;
    if (pixels.height != height_ && pixels.height > 0) {
        // 0x00RRGGBB, as the pixels are read.
        const std::uint32_t mask = (static_cast<std::uint32_t>(GetRValue(maskColor)) << 16) |
                                   (static_cast<std::uint32_t>(GetGValue(maskColor)) << 8) |
                                   GetBValue(maskColor);
        scaled = MakeBitmap(
            ScaleMasked(pixels, ::MulDiv(pixels.width, height_, pixels.height), height_, mask));
        strip = scaled.Get();
    }
    if (::ImageList_AddMasked(list_.Get(), strip, maskColor) < 0) {
        throw Error("ImageList_AddMasked failed");
    }
}

void ImageList::AddMaskedResource(UINT resourceId, COLORREF maskColor) {
    UniqueBitmap strip(static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, 0)));
    ThrowLastErrorIf(!strip, "LoadImage");
    AddMasked(strip.Get(), maskColor);
}

void ImageList::SetSize(int width, int height) {
    if (!::ImageList_SetIconSize(list_.Get(), width, height)) {
        throw Error("ImageList_SetIconSize failed");
    }
    height_ = height;
}

int ImageList::Count() const {
    return ::ImageList_GetImageCount(list_.Get());
}

}  // namespace ui
