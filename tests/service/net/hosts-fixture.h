// Name lookups for tests: the process gets a private mount namespace in which
// a hosts file of the test's own stands in for /etc/hosts and the resolver
// file names no server, so no query ever reaches real DNS.
#pragma once

#include <QString>

namespace OrvoTest {

// Root only; call from initTestCase after enterPrivateNetworkNamespace.
bool useHostsFile(const QString& hostsPath, const QString& emptyResolvConf, QString* why);

} // namespace OrvoTest
