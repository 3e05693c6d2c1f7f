#pragma once
#include <maya/MApiNamespace.h>
#include <maya/MTypes.h>

MAYA_NAMESPACE_OPEN

// A pointer shape a tool context shows over the views.
class MCursor
{
public:
    MCursor(short width, short height, short hotSpotX, short hotSpotY, unsigned char* bits, unsigned char* mask);
    MCursor(const MCursor& other);
    MCursor& operator=(const MCursor& other);
    ~MCursor();

    bool operator==(const MCursor& other) const;
    bool operator!=(const MCursor& other) const;

    static const MCursor defaultCursor;
    static const MCursor crossHairCursor;
    static const MCursor doubleCrossHairCursor;
    static const MCursor editCursor;
    static const MCursor pencilCursor;
    static const MCursor handCursor;

    // Host side: the stock cursor's name ("crossHairCursor"), or "custom".
    const char* hostName() const { return m_name; }

private:
    MCursor();
    explicit MCursor(const char* stockName);
    const char* m_name;
    short m_width = 0;
    short m_height = 0;
    short m_hotSpotX = 0;
    short m_hotSpotY = 0;
};

MAYA_NAMESPACE_CLOSE
