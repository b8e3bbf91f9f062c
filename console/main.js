import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { createAppRouter } from './router.js'
import { checkForUpdate } from './desktop.js'
import { installDesktopGuards } from './desktop-guards.js'
import './style.css'

const UPDATE_CHECK_DELAY_MS = 4000

installDesktopGuards()
setTimeout(() => checkForUpdate(), UPDATE_CHECK_DELAY_MS)

const app = createApp(App)
app.use(createPinia())
app.use(createAppRouter())
app.mount('#app')
