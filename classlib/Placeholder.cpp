// Windows-only part of the layer; its pieces join here.
namespace classlib_windows {}
