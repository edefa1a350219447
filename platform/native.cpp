/*
 * Builds mailto links from a message and turns SDL's platform name into the one to show. mailtoUrl
 * joins the fields, each percent-encoded by encodeField so that its text cannot be read as link
 * syntax.
 */
#include "platform/native.h"

#include <utility>

namespace platform {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Writes the high four bits, then the low four: byte 0xC3 becomes %C3.
void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// Percent-encodes UTF-8 text; every line break ("\r\n", "\n" or "\r") becomes %0D%0A.
std::string encodeField(const std::string& text, bool keepAt) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            out += "%0D%0A";
            // The line feed of a "\r\n" pair is skipped, so the pair gives one break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (isUnreserved(c) || (keepAt && c == '@')) {
            out += static_cast<char>(c);
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

}  // namespace

std::string mailtoUrl(const MailMessage& message) {
    std::string url = "mailto:" + encodeField(message.to, true);
    // The first field present follows '?', a later one '&', so a message with only a body still
    // gets "?body=".
    char separator = '?';
    if (!message.subject.empty()) {
        url += separator;
        url += "subject=" + encodeField(message.subject, false);
        separator = '&';
    }
    if (!message.body.empty()) {
        url += separator;
        url += "body=" + encodeField(message.body, false);
    }
    return url;
}

// Null and empty names both give "Unknown"; names other than "Mac OS X" pass unchanged.
std::string desktopPlatformName(const char* sdlPlatform) {
    if (sdlPlatform == nullptr || *sdlPlatform == '\0') {
        return "Unknown";
    }
    const std::string name(sdlPlatform);
    return name == "Mac OS X" ? "macOS" : name;
}

}  // namespace platform
