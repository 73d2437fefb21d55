#include "document/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace sleevo {

namespace {

struct SystemColor {
    int index;
    QPalette::ColorRole role;
};

// System colour indices the program uses, with the palette role that draws them.
constexpr SystemColor kSystemColors[] = {
    {1, QPalette::Dark},           // desktop
    {4, QPalette::Window},         // menu
    {5, QPalette::Base},           // window
    {6, QPalette::Shadow},         // window frame
    {7, QPalette::WindowText},     // menu text
    {8, QPalette::WindowText},     // window text
    {12, QPalette::Dark},          // application workspace
    {13, QPalette::Highlight},     // highlight
    {14, QPalette::HighlightedText},
    {15, QPalette::Button},        // button face
    {16, QPalette::Mid},           // button shadow
    {17, QPalette::PlaceholderText}, // grey text
    {18, QPalette::ButtonText},
    {20, QPalette::Light},         // button highlight
    {21, QPalette::Shadow},        // dark shadow
    {22, QPalette::Midlight},      // light
    {23, QPalette::ToolTipText},
    {24, QPalette::ToolTipBase},
};

} // namespace

QColor toQColor(TColor color)
{
    return toQColor(color, QGuiApplication::palette());
}

QColor toQColor(TColor color, const QPalette &palette)
{
    if (isSystemColor(color)) {
        const int index = color & 0xFF;
        for (const SystemColor &s : kSystemColors) {
            if (s.index == index)
                return palette.color(QPalette::Active, s.role);
        }
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
    const auto bits = static_cast<std::uint32_t>(color);
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

TColor fromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(rgb.red())
                               | (static_cast<std::uint32_t>(rgb.green()) << 8)
                               | (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

} // namespace sleevo
