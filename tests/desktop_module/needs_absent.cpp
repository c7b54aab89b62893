// A module whose library is not there when it is loaded, as with Qt missing: it needs a library
// that is built beside it but never found by the loader.
extern "C" int kavro_absent_value();

extern "C" int kavro_desktop_main(int, char**)
{
    return kavro_absent_value();
}
