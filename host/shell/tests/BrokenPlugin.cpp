// A shared object that is no plug-in module: it lacks four of the five
// entry points.
extern "C" const char16_t* LibDescription()
{
    return u"not a plug-in";
}
