#include "editor/wallpaper_setting.h"

#include "text_case.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace cpx {

namespace {

DesktopKind kindOfName(const std::string& name)
{
    // Names are compared in lower case, so "GNOME" and "X-Cinnamon" match too; any name not listed
    // gives Other.
    const std::string n = lowerCase(name);
    if (n == "gnome" || n == "gnome-classic" || n == "gnome-flashback" || n == "budgie" || n == "budgie-desktop" ||
        n == "unity" || n == "pantheon")
        return DesktopKind::Gnome;
    if (n == "x-cinnamon" || n == "cinnamon")
        return DesktopKind::Cinnamon;
    if (n == "mate")
        return DesktopKind::Mate;
    if (n == "kde" || n == "plasma" || n == "plasmawayland" || n == "plasmax11")
        return DesktopKind::Plasma;
    if (n == "xfce" || n == "xfce4" || n == "xubuntu")
        return DesktopKind::Xfce;
    return DesktopKind::Other;
}

DesktopKind firstKnown(const std::string& list)
{
    std::stringstream names(list);
    std::string name;
    // Takes the first name that maps to a known desktop: "ubuntu:GNOME" gives Gnome, as "ubuntu"
    // is Other and is skipped. An empty list gives Other.
    while (std::getline(names, name, ':'))
        if (DesktopKind kind = kindOfName(name); kind != DesktopKind::Other)
            return kind;
    return DesktopKind::Other;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first, so a tail longer than the text gives false instead of an offset
    // below zero.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void appendUtf8(std::string& text, char32_t code)
{
    // Writes one to four UTF-8 bytes by the code's size; 0x20AC, below 0x10000, takes three: 0xE2
    // 0x82 0xAC. The caller has already rejected surrogates and values above 0x10FFFF.
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

DesktopKind desktopKindOf(const std::string& currentDesktop, const std::string& sessionDesktop, const std::string& desktopSession)
{
    // A later variable counts only when every earlier one names no known desktop; an empty one
    // passes straight on.
    for (const std::string* list : {&currentDesktop, &sessionDesktop, &desktopSession})
        if (DesktopKind kind = firstKnown(*list); kind != DesktopKind::Other)
            return kind;
    return DesktopKind::Other;
}

std::vector<GSettingsKey> wallpaperKeysOf(DesktopKind desktop)
{
    switch (desktop) {
    case DesktopKind::Gnome:
        // GNOME shows picture-uri-dark under the dark style; older GNOME has no such key.
        return {{"org.gnome.desktop.background", "picture-uri", SettingValue::Uri, true},
                {"org.gnome.desktop.background", "picture-uri-dark", SettingValue::Uri, false}};
    case DesktopKind::Cinnamon:
        return {{"org.cinnamon.desktop.background", "picture-uri", SettingValue::Uri, true}};
    case DesktopKind::Mate:
        return {{"org.mate.background", "picture-filename", SettingValue::Path, true}};
    // Plasma and Xfce have no GSettings keys in this table, so they get the same empty list as
    // Other.
    default:
        return {};
    }
}

std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        // The c < 0x80 test keeps high bytes out even where isalnum would take them in the current
        // locale; they are percent-encoded like the rest, so a space becomes %20 and each byte of
        // a UTF-8 name gets its own escape.
        if (std::isalnum(c) && c < 0x80)
            uri += static_cast<char>(c);
        else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            uri += static_cast<char>(c);
        else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string gvariantString(const std::string& text)
{
    std::string quoted = "'";
    for (unsigned char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "'";
}

std::optional<std::string> parseGVariantString(const std::string& text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char quote = text.front();
    // Either quote may open the text, but the last character must be the same one.
    if ((quote != '\'' && quote != '"') || text.back() != quote)
        return std::nullopt;
    const std::size_t end = text.size() - 1;
    std::string value;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = text[i];
        // An unescaped quote of the opening kind before the end means the text holds more than one
        // string.
        if (c == quote)
            return std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i == end)
            return std::nullopt; // the closing quote is escaped
        switch (const char escaped = text[i]) {
        case 'a': value += '\a'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'v': value += '\v'; break;
        case 'u':
        case 'U': {
            const std::size_t digits = escaped == 'u' ? 4 : 8;
            if (end - i - 1 < digits)
                return std::nullopt;
            char32_t code = 0;
            for (std::size_t d = 1; d <= digits; ++d) {
                const char h = text[i + d];
                if (!std::isxdigit(static_cast<unsigned char>(h)))
                    return std::nullopt;
                code = code * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::tolower(h) - 'a' + 10);
            }
            // Surrogates and values above 0x10FFFF have no UTF-8 form, so the whole text is
            // rejected.
            if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
                return std::nullopt;
            appendUtf8(value, code);
            // Moves onto the last digit; the loop's ++i then steps past it.
            i += digits;
            break;
        }
        default: // a quote or a backslash stands for itself
            value += escaped;
        }
    }
    return value;
}

std::string plasmaWallpaperScript(const std::string& uri)
{
    // The URI is percent-encoded, so it holds no quote or backslash to break the literal.
    return "var all = desktops();\n"
           "for (var i = 0; i < all.length; i++) {\n"
           "    var d = all[i];\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", \"General\");\n"
           "    d.writeConfig(\"Image\", \"" + uri + "\");\n"
           "}\n";
}

std::vector<std::string> xfceBackdropImageProperties(const std::string& listing)
{
    std::vector<std::string> properties;
    std::stringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // Trailing whitespace, a carriage return included, is trimmed before the suffix test.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        // Keeps lines that start with "/backdrop/" and end in "/last-image", such as
        // "/backdrop/screen0/monitor0/workspace0/last-image"; every other property of the listing
        // is dropped.
        if (line.rfind("/backdrop/", 0) == 0 && endsWith(line, "/last-image"))
            properties.push_back(line);
    }
    return properties;
}

} // namespace cpx
