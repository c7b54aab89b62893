// The library that needs_absent.cpp's module needs and the loader never finds.
extern "C" int kavro_absent_value()
{
    return 0;
}
