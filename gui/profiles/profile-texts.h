// The user-visible texts of the server profiles, in one place so that every
// one of them passes through the interface's translation helper.
#pragma once

#include <QString>

// The English text in the interface language, with its Russian twin.
QString profileText(const char* english, const char* russian);

// "Server %1": the template of numbered server names.
QString serverNameTemplate();
