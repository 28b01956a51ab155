/* The least a windowed OpenGL program does before its first frame shows:
 * start GLFW, open a 1280 x 740 window with an OpenGL 3.3 core context, clear
 * it, swap once, exit. The start-up figures script times it beside Kerno, so
 * Kerno's start reads as a multiple of what any program on this machine pays.
 *
 * Prints the moments of its steps as "mark NAME at_ms T cpu_ms C" (T:
 * wall-clock milliseconds since 1970, C: the process's CPU time, as Kerno's
 * test report writes them): "main" as main begins, "glfw" after glfwInit,
 * "window" once the context is current, "frame" at the end of the first swap. */

#include <stdio.h>
#include <time.h>

#include <GLFW/glfw3.h>

static double clock_ms(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

int main(void) {
  double marks[4], cpu[4];
  marks[0] = clock_ms(CLOCK_REALTIME);
  cpu[0] = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
  if (!glfwInit()) {
    fputs("start-floor: no window system\n", stderr);
    return 1;
  }
  marks[1] = clock_ms(CLOCK_REALTIME);
  cpu[1] = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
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
  marks[2] = clock_ms(CLOCK_REALTIME);
  cpu[2] = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
  glClearColor(10.0f / 255.0f, 15.0f / 255.0f, 39.0f / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(window);
  marks[3] = clock_ms(CLOCK_REALTIME);
  cpu[3] = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
  const char* names[4] = {"main", "glfw", "window", "frame"};
  for (int i = 0; i < 4; ++i) printf("mark %s at_ms %.3f cpu_ms %.1f\n", names[i], marks[i], cpu[i]);
  fflush(stdout);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
