#pragma once

// The stand-ins of the two sister services that link exams are published to:
// the school service and the Pelcra question bank.

#include "peers/PeerServer.h"
#include "peers/PelcraPeer.h"
#include "peers/SchoolPeer.h"
