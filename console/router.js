import { createRouter, createWebHistory } from 'vue-router'
import { useAuthStore } from './stores/auth.js'
import { appBase } from './base.js'

export const routes = [
  { path: '/', redirect: '/inbox' },
  { path: '/login', name: 'auth', component: () => import('./views/auth/AuthView.vue'), meta: { public: true } },
  {
    path: '/',
    component: () => import('./views/frame/AppShell.vue'),
    children: [
      { path: 'inbox', name: 'inbox', component: () => import('./views/inbox/InboxView.vue') },
      { path: 'settings/:tab?', name: 'settings', component: () => import('./views/settings/SettingsView.vue') },
    ],
  },
]

// Signed-out agents may only see public routes; signed-in agents never see them.
export function guard(to) {
  const auth = useAuthStore()
  const isPublic = to.meta.public === true
  if (!isPublic && !auth.isAuthed) return { name: 'auth' }
  if (isPublic && auth.isAuthed) return { name: 'inbox' }
  return true
}

export function createAppRouter(history = createWebHistory(appBase)) {
  const router = createRouter({ history, routes })
  router.beforeEach(guard)
  return router
}
