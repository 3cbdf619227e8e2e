// Test interface of the XML document stand-in.
#include "standin/msxml/testing.h"

#include "standin/msxml/node.h"

namespace standin::msxml::test {

long liveNodes() { return standin::msxml::liveNodeCount(); }

}  // namespace standin::msxml::test
