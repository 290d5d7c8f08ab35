#pragma once

#include <cstdint>

// The key record that reaches the views: the host builds it for its key requests and the
// editor passes it on unchanged. It is part of the host's binary interface (host/VstAbi.h
// includes this header), kept here so that views can read it without seeing the host.
struct VstKeyCode
{
    std::int32_t character;
    unsigned char virt;     // a virtual key below, or 0 for a plain character
    unsigned char modifier; // kKeyModifier* bits
};

// Virtual key codes of the key record that the toolkit reacts to.
enum VirtualKey : unsigned char
{
    kVirtualKeyBack = 1,
    kVirtualKeyReturn = 4,
    kVirtualKeyEscape = 6,
    kVirtualKeyLeft = 11,
    kVirtualKeyUp = 12,
    kVirtualKeyRight = 13,
    kVirtualKeyDown = 14,
    kVirtualKeyEnter = 19
};

enum KeyModifier : unsigned char
{
    kKeyModifierShift = 1
};
