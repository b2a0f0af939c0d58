/*
 * Turns the certificate setting into a bundle for curl: Resolve fills either path or pem, or
 * neither when the lookup fails, Current keeps the latest result, and ApplyTo gives a transfer
 * whichever one is filled.
 */
#include "platform/net/CaBundle.h"

#include <curl/curl.h>

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/system/Settings.h"

namespace vantrel {

std::shared_ptr<const CaBundle> CaBundle::Resolve(std::string_view setting) {
    auto bundle = std::make_shared<CaBundle>();
    bundle->where = std::string(setting.empty() ? Default : setting);
    // Never empty here, because an empty setting was replaced by Default, so front() has a
    // character to read.
    if (bundle->where.front() == '/') {
        std::error_code ec;
        if (std::filesystem::is_regular_file(bundle->where, ec))
            bundle->path = bundle->where;
        else
            Log::Error(Str("HTTPS: the certificate bundle ", bundle->where,
                           " is not a file; secure addresses use the network library's default"));
    } else if (auto pem = Content::ReadText(bundle->where); pem && !pem->empty()) {
        bundle->pem = std::move(*pem);
    } else {
        Log::Error(Str("HTTPS: the certificate bundle ", Content::PathOf(bundle->where),
                       " is missing from the content; secure addresses use the network library's default"));
    }
    return bundle;
}

std::shared_ptr<const CaBundle> CaBundle::Current() {
    static std::string resolved_for;
    static std::shared_ptr<const CaBundle> current;
    std::string setting = Settings::GetString(Setting);
    // A failed lookup is cached too, so a missing bundle is not searched for again on each call; a
    // file edited under an unchanged setting goes unnoticed.
    if (!current || setting != resolved_for) {
        current = Resolve(setting);
        resolved_for = std::move(setting);
    }
    return current;
}

void CaBundle::ApplyTo(CURL* easy) const {
    if (!pem.empty()) {
        // curl copies the bytes during the call, so the transfer does not need this bundle to stay
        // alive.
        curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    } else if (!path.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, path.c_str());
    }
}

}  // namespace vantrel
