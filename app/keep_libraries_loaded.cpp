// Built into the desktop game only with the sanitizers. Libraries the game loads while it runs (Mesa's GL driver
// behind EGL, the sound driver) are unloaded again at exit before the leak check runs; the check then cannot say
// which library a leftover allocation came from ("<unknown module>"), so the suppressions of tools/lsan.supp, which
// name those libraries, cannot apply. Closing a library is therefore a no-op here: everything loaded stays mapped
// until the process ends, which is all the leak check needs. Release builds keep the system's dlclose.
extern "C" int dlclose(void* handle) {
    (void)handle;
    return 0;
}
