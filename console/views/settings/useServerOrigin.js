import { ref } from 'vue'
import { chatServerOrigin } from '../../desktop.js'

// The chat server's public origin, taken once: the page's own origin in a browser, the desktop
// host's answer inside the host (whose page origin means nothing to a site owner).
export function useServerOrigin() {
  const origin = ref('')
  chatServerOrigin().then((value) => (origin.value = value))
  return origin
}
