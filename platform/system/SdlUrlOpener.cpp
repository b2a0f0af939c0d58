/*
 * Passes the address to SDL, whose 0 means success, and logs SDL's error text for any other
 * result.
 */
#include "platform/system/SdlUrlOpener.h"

#include <SDL_error.h>
#include <SDL_misc.h>

#include "platform/base/Log.h"

namespace vantrel {

bool SdlUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning(Str("OpenURL: the system could not open the address: ", SDL_GetError()));
    return false;
}

}  // namespace vantrel
