/* The least a windowed OpenGL program does before its first frame shows:
 * start GLFW, open a 1280 x 740 window with an OpenGL 3.3 core context, clear
 * it, swap once, exit. The start-up figures script times it beside Kerno, so
 * Kerno's start reads as a multiple of what any program on this machine pays.
 *
 * Prints the moments of its steps as "mark NAME at_ms T" (T: wall-clock
 * milliseconds since 1970, as Kerno's test report writes them); "frame" is the
 * end of the first swap. */

#include <stdio.h>
#include <time.h>

#include <GLFW/glfw3.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(void) {
  double marks[3];
  if (!glfwInit()) {
    fputs("start-floor: no window system\n", stderr);
    return 1;
  }
  marks[0] = now_ms();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(1280, 740, "Floor", NULL, NULL);
  if (!window) {
    fputs("start-floor: no window with OpenGL 3.3\n", stderr);
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  marks[1] = now_ms();
  glClearColor(10.0f / 255.0f, 15.0f / 255.0f, 39.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);
  marks[2] = now_ms();
  printf("mark init at_ms %.3f\nmark window at_ms %.3f\nmark frame at_ms %.3f\n", marks[0], marks[1], marks[2]);
  fflush(stdout);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
