/*
 * Keeps a map from names to resources in a function-local static, so it is built on first use.
 * loadImage returns the cached object or creates, opens and stores a new one. clearImageCache
 * deletes them all. Callers never own the pointer they receive.
 */
#include "game/ui/ImageCache.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"

#include <map>
#include <memory>

namespace {

std::map<std::string, IGImageResource*>& imageCache()
{
    static std::map<std::string, IGImageResource*> cache;
    return cache;
}

} // namespace

IGImageResource* loadImage(const std::string& name)
{
    TraceScope scope("loadImage");
    auto& cache = imageCache();
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    std::unique_ptr<IGImageResource> resource(
        new (TRACKED("IGImageResource* loadImage IGImageResource")) IGImageResource());
    resource->open(name.c_str());
    cache.emplace(name, resource.get());
    return resource.release();
}

void clearImageCache()
{
    TraceScope scope("clearImageCache");
    auto& cache = imageCache();
    for (auto it = cache.begin(); it != cache.end();) {
        delete it->second;
        it = cache.erase(it);
    }
}
