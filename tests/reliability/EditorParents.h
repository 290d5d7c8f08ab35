#pragma once

#include "host/VstAbi.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// The windows a host gives the editor to open in, one kind at a time, and the resources that
// kind can count. The host-order cases of the editor run against every kind the build offers:
// no window at all (a null parent), the headless window, and the system's real windows (X11,
// or Win32 under Wine), each under a virtual X server.

// One figure of a resource count, taken before and after a repeated action.
struct Figure
{
    const char* name;
    long value;
    // How far the figure may grow and still count as flat; negative: shown, not compared.
    long slack;
};

// The figures of one moment. Held without touching the heap, so that the figures taken
// before do not count among the heap blocks counted after.
class Figures
{
public:
    void add(const char* name, long value, long slack = 0);
    std::size_t size() const { return count; }
    const Figure& operator[](std::size_t i) const { return items[i]; }

private:
    std::array<Figure, 12> items{};
    std::size_t count = 0;
};

// "name before -> after" for every figure, on one line.
std::string describeFigures(const Figures& before, const Figures& after);
// Fails the test for every compared figure that grew past its slack, and for every count
// (slack 0) that shrank: one that shrinks over actions that should change nothing is as wrong
// as one that grows.
void expectFlat(const Figures& before, const Figures& after);

class ParentKind
{
public:
    virtual ~ParentKind() = default;

    // Empty when the kind can make windows here; else why not (no X display, say).
    virtual std::string problem() const { return ""; }
    // Where instances come from. The built library's main, except for the headless window,
    // which only the plug-in's entry linked into the test program can be told to use.
    virtual PluginEntryProc entry() const;

    // A new window of the host's, as effEditOpen receives it (null for the null kind).
    virtual void* makeParent() = 0;
    // The host destroys its window, whether or not an editor is still open in it.
    virtual void destroyParent(void* parent) = 0;
    // The native windows inside the parent; none where the kind has no windows to count.
    virtual std::optional<int> childrenOf(void* parent) = 0;
    // What the host's own message loop does between its calls to the plug-in: hands the
    // windows what the system has for them (Win32), or the first paint (headless).
    virtual void pump() {}
    // The kind's own resource figures; the program's heap blocks, descriptors and resident
    // memory are added by the caller.
    virtual void addFigures(Figures&) {}
};

enum class ParentKindId
{
    Null,
    Headless,
    Native
};

std::unique_ptr<ParentKind> makeParentKind(ParentKindId id);
// The system's real windows and their name; defined by the file of the build's window
// system, where there is one.
std::unique_ptr<ParentKind> makeNativeParents();
extern const char* const kNativeParentsName;
// The kind's name, for the cases' names.
std::string parentKindName(ParentKindId id);
// The program's own figures: heap blocks of the program and the plug-in library, resident
// memory and, where there are any, open descriptors and sockets. Resident memory is compared
// (within 1 MB) only where asked: only a warmed-up repetition keeps the allocator's own
// reserve from counting as growth.
Figures processFigures(bool isResidentCompared);
