// A loadable library that is not the desktop module: it lacks the module's entry.
extern "C" int kavro_not_the_desktop()
{
    return 0;
}
