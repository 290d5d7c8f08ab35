#pragma once

#include "host/VstAbi.h"

#include <string>

// A VST 2 plug-in library loaded the way a host loads one (dlopen or LoadLibrary, every
// symbol resolved at once) and unloaded when this object goes. The one loader of plug-in
// libraries: thrummel hosts through it and the tests load the built plug-in with it.
class VstLibrary
{
public:
    // A path without a folder is handed to the system loader as it stands, which then searches
    // its own library path: callers that mean the current folder say "./NAME".
    explicit VstLibrary(const std::string& path);
    ~VstLibrary();
    VstLibrary(const VstLibrary&) = delete;
    VstLibrary& operator=(const VstLibrary&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    // Why loading failed, as the system loader put it.
    const std::string& errorText() const { return loadError; }

    // The plug-in's entry point: "VSTPluginMain", which most libraries export, else the older
    // "main". Null when the library exports neither.
    PluginEntryProc entry() const;
    // The name under which entry() was found, or null.
    const char* entryName() const;
    void* symbol(const char* name) const;
    void* nativeHandle() const { return handle; }

private:
    void* handle = nullptr;
    std::string loadError;
};
