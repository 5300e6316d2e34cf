/*
 * Decodes an 8-bit RGB or RGBA, non-interlaced PNG held in a string into an Image of packed RGB
 * bytes. decodePng checks the signature and walks the chunks, reading each length with bigEndian.
 * It takes the size and format from IHDR and joins the IDAT data in file order. It then inflates
 * that data with zlib into a buffer that must come out exactly one filter byte plus one row of
 * samples per line. Last it undoes each row's filter against the row above and copies the first
 * three channels of every pixel into Image::rgb, which Image::at indexes.
 */
#pragma once
// Reads the PNG files that rsvg-convert writes (8 bits a channel, RGB or
// RGBA, not interlaced) into RGB pixels, so that a test can look at what a
// renderer drew.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace pexmoor::plot::testing {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel
    // Returns the pixel's red byte, with green and blue after it; the row is cast to size_t before
    // multiplying so large images do not overflow int. With width 4, pixel (1, 2) starts at (2 * 4
    // + 1) * 3 = 27.
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Each char goes through uint8_t first so a byte with its top bit set is not sign-extended into
// the upper bits; bytes 00 00 01 02 give 258.
inline std::uint32_t bigEndian(const std::string& s, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// False with a reason when the file is not a PNG of that kind.
inline bool decodePng(const std::string& png, Image& image, std::string& why)
{
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        why = "no PNG signature";
        return false;
    }
    int channels = 0;
    std::string compressed;
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte CRC, which is
    // skipped without being checked; the loop needs the eight header bytes to read on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = bigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        // A chunk whose data and CRC run past the end stops the walk, keeping whatever IDAT data
        // came before it.
        if (at + 12 + length > png.size()) break;
        if (type == "IHDR") {
            // IHDR data starts at at + 8 and holds width, height, bit depth, colour type and
            // interlace method at offsets 0, 4, 8, 9 and 12.
            image.width = static_cast<int>(bigEndian(png, at + 8));
            image.height = static_cast<int>(bigEndian(png, at + 12));
            const int depth = std::uint8_t(png[at + 16]), colour = std::uint8_t(png[at + 17]);
            const int interlace = std::uint8_t(png[at + 20]);
            // Colour type 6 is RGBA and 2 is RGB; any other type leaves 0 channels and is rejected
            // just below.
            channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
            if (depth != 8 || channels == 0 || interlace != 0) {
                why = "not 8-bit RGB or RGBA without interlace";
                return false;
            }
        } else if (type == "IDAT") {
            // The zlib stream may be split over several IDAT chunks, so their data is joined in
            // the order the chunks appear.
            compressed += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
    // Every row carries one filter byte before its samples: a 2-pixel RGBA row is 8 bytes of
    // samples, 9 in raw.
    std::vector<std::uint8_t> raw((stride + 1) * image.height);
    uLongf size = raw.size();
    // channels stays 0 when no IHDR was seen; the data must also inflate to exactly the expected
    // size, so a short stream fails here.
    if (channels == 0 ||
        uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        size != raw.size()) {
        why = "image data does not inflate to its size";
        return false;
    }
    // Undo the filter of each row, then keep the colour channels.
    std::vector<std::uint8_t> previous(stride, 0), row(stride);
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = &raw[y * (stride + 1)];
        const int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel one pixel to the left in the row already decoded, b the byte
            // above, c the one above-left; off the left edge they are 0, and on the first row
            // previous is all zeros.
            const int a = i >= std::size_t(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= std::size_t(channels) ? previous[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                // The sum is taken in int, so 200 + 100 averages to 150 instead of wrapping.
                predictor = (a + b) / 2;
                break;
            case 4: {
                // Picks whichever of left, above and above-left lies nearest to a + b - c,
                // preferring a, then b, on ties.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            // Filter 0, and any other value, adds nothing.
            default:
                break;
            }
            // The cast wraps the sum modulo 256, as reversing the filter requires.
            row[i] = static_cast<std::uint8_t>(line[1 + i] + predictor);
        }
        for (int x = 0; x < image.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                // Only channels 0 to 2 are copied, so the alpha of an RGBA pixel is dropped.
                image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + k] = row[x * channels + k];
            }
        }
        // The decoded row becomes the row above for the next line; the old buffer is reused
        // because every byte is written before it is read as a left neighbour.
        previous.swap(row);
    }
    return true;
}

}  // namespace pexmoor::plot::testing
