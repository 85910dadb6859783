// The registered type a template saves a component as, shared by the writer
// and the clone.
#pragma once

namespace engine {

class Component;
struct ComponentType;

// FormatError naming the object when the component's type is not registered.
const ComponentType& RegisteredTypeOf(const Component& component);

}  // namespace engine
