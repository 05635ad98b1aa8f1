#include "Window.h"

namespace dido
{
namespace window
{

Window::~Window()
{
}

} // window
} // dido
