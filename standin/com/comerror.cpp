/*
 * Turns an HRESULT into a thrown _com_error, so control never returns to the caller.
 */
#include "com/comerror.h"

void _com_issue_error(HRESULT result) { throw _com_error(result); }
