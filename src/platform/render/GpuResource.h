#pragma once
// The renderer's private copy of a mesh or texture on the graphics device. Meshes and textures
// hold one opaquely; only the renderer that made it looks inside. Destroying it frees the device
// objects (or queues them for freeing when the renderer is still alive).

namespace tb {

class GpuResource {
 public:
  explicit GpuResource(const void* owner) : owner_(owner) {}
  virtual ~GpuResource() = default;
  GpuResource(const GpuResource&) = delete;
  GpuResource& operator=(const GpuResource&) = delete;
  // The renderer that made it; another renderer replaces it with its own.
  const void* owner() const { return owner_; }

 private:
  const void* owner_;
};

}  // namespace tb
