#pragma once

// The backend speaks HTTP/1.1 through the application's own message reader and writer.

#include "app/common/network/http_message.h"

namespace sample_backend {

using HttpRequest = zelmora::RawHttpRequest;
using HttpRequestReader = zelmora::RawHttpReader;
using HttpResponse = zelmora::RawHttpResponse;

}  // namespace sample_backend
