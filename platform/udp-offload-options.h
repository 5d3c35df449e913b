// The UDP segmentation and coalescing socket options, for C libraries older
// than the kernels that have them (include/uapi/linux/udp.h).
#pragma once

#include <netinet/in.h>
#include <netinet/udp.h>

#ifndef SOL_UDP
#define SOL_UDP 17
#endif
#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif
#ifndef UDP_GRO
#define UDP_GRO 104
#endif
