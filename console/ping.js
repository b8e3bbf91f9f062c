// The short falling ping of a new visitor message, synthesised with Web Audio.
// Each pinger creates its audio context on first use and reuses it.
export function createPinger() {
  let audioContext = null
  return function playPing() {
    try {
      const Context = window.AudioContext ?? window.webkitAudioContext
      audioContext ??= new Context()
      const t = audioContext.currentTime
      const oscillator = audioContext.createOscillator()
      const gain = audioContext.createGain()
      oscillator.connect(gain)
      gain.connect(audioContext.destination)
      oscillator.type = 'sine'
      oscillator.frequency.setValueAtTime(880, t)
      oscillator.frequency.exponentialRampToValueAtTime(660, t + 0.12)
      gain.gain.setValueAtTime(0.0001, t)
      gain.gain.exponentialRampToValueAtTime(0.15, t + 0.01)
      gain.gain.exponentialRampToValueAtTime(0.0001, t + 0.2)
      oscillator.start(t)
      oscillator.stop(t + 0.22)
    } catch {
      // no audio facility, or the context was refused
    }
  }
}
