#pragma once
// The certificates HTTPS trusts, found through the setting "net.ca_bundle": an absolute path names a file of
// the device, anything else a content file (read through Content, so the bundle can sit inside a phone's
// package, where no path reaches it). Without the setting: Debian's bundle on the desktop, the content file
// certs/ca-certificates.crt on a phone (which has no bundle a program can read).
#include <memory>
#include <string>
#include <string_view>

typedef void CURL;

namespace vantrel {

struct CaBundle {
    // The setting's key in settings.json.
    static constexpr std::string_view Setting = "net.ca_bundle";

    std::string path;  // a file of the device, for curl to read
    std::string pem;   // the certificates themselves, from content
    std::string where; // what the setting named, for log lines

    // Resolves a value of the setting (empty: the platform's default). A bundle that cannot be found is logged
    // once per value and leaves curl's own default.
    static std::shared_ptr<const CaBundle> Resolve(std::string_view setting);
    // For the current settings; game thread (it reads them), cached per value.
    static std::shared_ptr<const CaBundle> Current();
    // Hands the bundle to a transfer.
    void ApplyTo(CURL* easy) const;

#ifdef __ANDROID__
    static constexpr std::string_view Default = "certs/ca-certificates.crt";
#else
    static constexpr std::string_view Default = "/etc/ssl/certs/ca-certificates.crt";
#endif
};

}  // namespace vantrel
