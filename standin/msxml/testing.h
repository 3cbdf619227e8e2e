// Test interface of the XML document stand-in. Deliverables never include
// this header.
#pragma once

namespace standin::msxml::test {

// DOM nodes alive in the process (documents included), to check that
// released documents and detached nodes are freed.
long liveNodes();

}  // namespace standin::msxml::test
