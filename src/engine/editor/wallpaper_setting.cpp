#include "editor/wallpaper_setting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace cpx {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

DesktopKind kindOfName(const std::string& name)
{
    const std::string n = lower(name);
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
    while (std::getline(names, name, ':'))
        if (DesktopKind kind = kindOfName(name); kind != DesktopKind::Other)
            return kind;
    return DesktopKind::Other;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

DesktopKind desktopKindOf(const std::string& currentDesktop, const std::string& sessionDesktop, const std::string& desktopSession)
{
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
    default:
        return {};
    }
}

std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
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
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.rfind("/backdrop/", 0) == 0 && endsWith(line, "/last-image"))
            properties.push_back(line);
    }
    return properties;
}

} // namespace cpx
