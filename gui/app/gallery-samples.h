// The sample data the gallery's pictures show: a few servers of every
// protocol, a subscription over two of them, some news, two split sites and
// a week of health history. Written into the
// settings store and folders of the running process, which the gallery keeps
// in a private temporary home.
#pragma once

#include <QString>

class GallerySamples
{
public:
    // False with `error` set when a sample could not be stored.
    static bool seed(QString* error);
};
