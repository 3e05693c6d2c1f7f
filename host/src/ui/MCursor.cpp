/*
 * Implements cursors as plain values: a name plus, for custom ones, a size and a hot spot. The
 * stock cursors are constants told apart by name, and equality compares the stored fields rather
 * than object addresses, so a copy equals its source.
 */
#include <maya/MCursor.h>

#include <cstring>

MCursor::MCursor() : m_name("defaultCursor") {}
MCursor::MCursor(const char* stockName) : m_name(stockName) {}
// The two byte pointers are ignored, so custom cursors with the same size and hot spot compare
// equal whatever bitmaps were passed.
MCursor::MCursor(short width, short height, short hotSpotX, short hotSpotY, unsigned char*, unsigned char*)
    : m_name("custom"), m_width(width), m_height(height), m_hotSpotX(hotSpotX), m_hotSpotY(hotSpotY)
{
}
MCursor::MCursor(const MCursor& other) = default;
MCursor& MCursor::operator=(const MCursor& other) = default;
MCursor::~MCursor() = default;

bool MCursor::operator==(const MCursor& o) const
{
    return std::strcmp(m_name, o.m_name) == 0 && m_width == o.m_width && m_height == o.m_height &&
           m_hotSpotX == o.m_hotSpotX && m_hotSpotY == o.m_hotSpotY;
}
bool MCursor::operator!=(const MCursor& o) const { return !(*this == o); }

const MCursor MCursor::defaultCursor("defaultCursor");
const MCursor MCursor::crossHairCursor("crossHairCursor");
const MCursor MCursor::doubleCrossHairCursor("doubleCrossHairCursor");
const MCursor MCursor::editCursor("editCursor");
const MCursor MCursor::pencilCursor("pencilCursor");
const MCursor MCursor::handCursor("handCursor");
