// SPDX-License-Identifier: MIT
#include "server/jsonreader.h"

#include <simdjson.h>

namespace {

using json = nlohmann::json;

// The largest text a worker's own parser is sized for.
constexpr std::size_t keptCapacity = 256 * 1024;

json converted(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT: {
        json object = json::object();
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element))
            object[std::string(field.key)] = converted(field.value);
        return object;
    }
    case Type::ARRAY: {
        json array = json::array();
        for (const simdjson::dom::element child : simdjson::dom::array(element))
            array.push_back(converted(child));
        return array;
    }
    case Type::STRING:
        return std::string(std::string_view(element));
    case Type::INT64:
        return std::int64_t(element);
    case Type::UINT64:
        return std::uint64_t(element);
    case Type::DOUBLE:
        return double(element);
    case Type::BOOL:
        return bool(element);
    case Type::NULL_VALUE:
        break;
    }
    return nullptr;
}

} // namespace

std::optional<json> JsonReader::parse(std::string_view text) {
    // One parser per worker thread keeps its buffers from request to request, which is right
    // for the small bodies; a large one gets a parser of its own whose buffers go with it, or
    // every worker would keep the largest body it ever read.
    thread_local simdjson::dom::parser reused;
    simdjson::dom::parser own;
    simdjson::dom::parser& parser = text.size() > keptCapacity ? own : reused;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return converted(root);
}
