#pragma once
// A page a movie asks for, handed to the host, which opens it or not.
#include <string>
#include <utility>
#include <vector>

namespace swf {

struct UrlRequest {
  std::string url, target;
  std::string method;  // "GET" or "POST" when the movie sends variables, else empty
  // The sending timeline's variables, text-converted, in the movie's order.
  std::vector<std::pair<std::string, std::string>> variables;
};

}  // namespace swf
