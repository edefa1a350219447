// Test helper: real picture files of any size, encoded by SDL_image, and PNG headers that claim
// a size their body does not hold.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace btw_test {

// A PNG (or JPEG) of w x h opaque grey pixels.
inline std::string encodedPicture(int w, int h, bool jpeg = false) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return "";
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 128, 128, 128, 255));
    // Large enough for any encoding of the pixels.
    const std::size_t capacity = static_cast<std::size_t>(w) * h * 4 + 65536;
    std::string buffer(capacity, '\0');
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const int failed = jpeg ? IMG_SaveJPG_RW(surface, rw, 0, 90) : IMG_SavePNG_RW(surface, rw, 0);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    if (failed != 0 || size <= 0) {
        return "";
    }
    buffer.resize(static_cast<std::size_t>(size));
    return buffer;
}

// The first bytes of a PNG whose header chunk declares w x h pixels; nothing decodable follows.
inline std::string pngHeaderClaiming(std::uint32_t w, std::uint32_t h) {
    std::string out("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((v >> shift) & 0xff));
        }
    }
    out += std::string("\x08\x06\x00\x00\x00", 5);
    out += std::string(4, '\0');          // the chunk's check value, left wrong
    out += std::string(1 << 16, '\x55');  // no IDAT: nothing to decode
    return out;
}

}  // namespace btw_test
