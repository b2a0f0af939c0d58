#pragma once
// What belongs to the process or the device and outlives an engine: the preference store, the audio backend
// and the record of clips started, the ad SDK, the rate dialog and the run's rate offers, the URL opener and
// the addresses opened, HTTP transfers, the development-build override and the quit request. The host (the
// headless World or runner, the desktop app, a phone activity) makes one Services and hands it to each engine
// it makes; every service keeps its state in it, made on first use and gone with it, newest first.
#include <vector>

#include "platform/base/OwnedByType.h"

namespace vantrel {

// The base of each service's state kept in a Services.
class Service {
public:
    virtual ~Service() = default;
};

class Services {
public:
    // The newest Services made becomes current until it goes.
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The newest live Services; without any, a stand-alone set that lasts the process (tools, and tests of a
    // single service).
    static Services& Current();

    // This set's instance of service state T (derived from Service), made on first use.
    template <class T>
    T& Get() {
        bool made = false;
        return slots_.Get<T>(made);
    }
    template <class T>
    T* Find() const {
        return slots_.Find<T>();
    }

private:
    struct Standalone {};
    explicit Services(Standalone) {}
    static std::vector<Services*>& Live();
    OwnedByType<Service> slots_;
};

}  // namespace vantrel
